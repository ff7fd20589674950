// Storage of the settings (see settings.h).
#include "core/settings.h"

program_settings settings;
