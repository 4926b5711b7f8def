// Stand-ins for the parts of the OpenGL renderer not built yet; see
// gl_standin.h.

#include "gl_standin.h"

#include "gl_api.h"
#include "gl_texture.h"
#include "m_configvars.h"

int render_usedetail;
int details_count;
void glq_DrawDetail_NoARB(void) {}
void glq_DrawWallDetail_NoARB(GLWall *) {}
// Without detail textures every wall has the same (no) detail.
int dicmp_wall_detail(const void *, const void *)
{
  return 0;
}
void glq_InitDetail(void) {}
void M_ChangeUseDetail(void) {}
void glq_ParseDetail(void) {}
void glq_SetTexDetail(GLTexture *) {}
int scene_has_details;
void glq_EnableDetail(int) {}
void glq_InitFrameDetails(void) {}
void glq_PreprocessDetail(void) {}
vboolean glq_IsDetailVisible(float, float, float, float, float, float)
{
  return vfalse;
}
void glq_BindDetailARB(GLTexture *, int) {}
void glq_DrawWallWithDetail(GLWall *) {}

