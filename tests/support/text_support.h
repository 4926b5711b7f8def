// Text drawn in tests: the project's own font, never the machine's.
#ifndef TEXT_SUPPORT_H
#define TEXT_SUPPORT_H

// Makes the build's test "fonts" folder (tools/mkglyphs: the font
// "Monkirta Pursuit NC" and a fontconfig file naming that folder alone) the
// fonts of this process, through the engine's own registration of the
// "fonts" folder in the working folder. Moves to the build's tests folder
// when started elsewhere. Once a process.
void UseTestFonts(void);

#endif
