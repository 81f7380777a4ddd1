// The scene graph of the 3D view: one header for all of it.
#pragma once

#include "KqCadencer.h"
#include "KqScene.h"
#include "KqSceneCamera.h"
#include "KqSceneDirect.h"
#include "KqSceneFrame.h"
#include "KqSceneLight.h"
#include "KqSceneMath.h"
#include "KqSceneObject.h"
#include "KqScenePoints.h"
#include "KqSceneShapes.h"
#include "KqSceneViewer.h"
