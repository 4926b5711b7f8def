// The tables a patch may change, kept and put back: for tests and the fuzz
// target that read many patches in one process, each from the built-in
// tables.
#ifndef DEH_SUPPORT_H
#define DEH_SUPPORT_H

// Takes the start-up snapshot of the patch module (once) and keeps a copy
// of every table and value a patch may write.
void DS_SaveTables(void);
// Puts every one back as it was kept, freeing the texts patches made.
void DS_RestoreTables(void);

#endif
