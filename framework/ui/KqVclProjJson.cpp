#include "KqVclProjJson.h"
