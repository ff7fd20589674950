/*
 * Holds the one settings object, which starts from its in-class defaults.
 */
#include "core/settings.h"

program_settings settings;
