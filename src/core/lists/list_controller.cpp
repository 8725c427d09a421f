#include "core/lists/list_controller.h"
