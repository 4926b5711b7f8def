// Renderer entry points and shared renderer state.

#include "r_main.h"

vboolean r_have_internal_hires;
