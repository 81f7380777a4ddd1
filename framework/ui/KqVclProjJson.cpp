// The project frame of the application is declared in the header; this unit
// gives it its meta object.
#include "KqVclProjJson.h"
