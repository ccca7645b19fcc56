#pragma once
// The eight records of the typed event bus.

#include "common/ChangeMusicVolumeEvent.h"
#include "common/EndBossEvent.h"
#include "common/LoadedSaveEvent.h"
#include "common/LockVolumeEvent.h"
#include "common/ResetGameEvent.h"
#include "common/StartBossEvent.h"
#include "common/StartCutsceneEvent.h"
#include "common/VisitedLevelEvent.h"
