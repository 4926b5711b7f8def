// The configuration table and its text file.
#ifndef M_CONFIG_H
#define M_CONFIG_H

void M_LoadDefaults(void);
void M_SaveDefaults(void);

#endif
