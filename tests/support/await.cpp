#include "support/await.h"
