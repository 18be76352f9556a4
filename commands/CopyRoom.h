// The room check lives with the planning now; the drag code still finds it here.
#pragma once
#include "plan/CopyRoom.h"
