// The configuration table and its text file.

#include "m_config.h"

// The table and its file come with the configuration issue; until then the
// built-in defaults of each module are all there is.
void M_LoadDefaults(void) {}
void M_SaveDefaults(void) {}
