// The folders searched for external replacement pictures, and the GUI
// pictures loaded ahead.
#ifndef GL_HIRES_PATHS_H
#define GL_HIRES_PATHS_H

#include "g_state.h"
#include "gl_texture.h"

#define HIRES_PATH_TEMPLATES 16
#define HIRES_PATH_ROWS 19

typedef struct {
  const char *tmpl;  // folder, name, extension
  int exists;        // -1 not yet probed, 0 absent, 1 present; kept for the run
} hires_template_t;

typedef struct {
  GameMission_t gamemission;  // none ends the table
  GLTexType textype;
  hires_template_t templates[HIRES_PATH_TEMPLATES];  // a null template ends the row
} hires_path_t;

extern hires_path_t hires_paths[HIRES_PATH_ROWS];

// The GUI pictures that outlive levels and are loaded ahead with external
// replacements (by lump name).
#define HIRES_GUI_PATCHES 70
extern const char *const gui_patches[];

#endif
