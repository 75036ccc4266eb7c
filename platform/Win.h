// The Win32-shaped platform layer: the one header the application includes.
#pragma once

#include "platform/WinTypes.h"
#include "platform/WinMessages.h"
#include "platform/WinWindow.h"
#include "platform/WinGdi.h"
#include "platform/WinMenu.h"
