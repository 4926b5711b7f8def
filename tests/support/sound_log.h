// The effects a test's code asks for, as the sound front end's debug log
// names them: effects switched on (mixed without a device) and the log
// read back after each step.
#ifndef SOUND_LOG_H
#define SOUND_LOG_H

#include <string>
#include <vector>

// Switches the effects on and starts an empty log.
void SL_Start(void);
// The names of the effects started since the last call (or the start), in
// order ("pistol", "barexp", ...).
std::vector<std::string> SL_Take(void);
// Closes the log and switches the effects off again.
void SL_Stop(void);

#endif
