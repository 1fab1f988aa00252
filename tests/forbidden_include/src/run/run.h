// Run control may use the console; the folder check lets this one pass.
#pragma once

#include "console/screen_note.h"
