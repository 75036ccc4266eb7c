// The Win32-shaped platform layer: the one header the application includes.
#pragma once

#include "platform/WinTypes.h"
#include "platform/WinMessages.h"
#include "platform/WinWindow.h"
#include "platform/WinGdi.h"
#include "platform/WinMenu.h"
#include "platform/WinControls.h"
#include "platform/WinDialog.h"
#include "platform/WinCommDlg.h"
#include "platform/WinRegistry.h"
#include "platform/WinFiles.h"
#include "platform/WinSound.h"
#include "platform/WinHelp.h"
#include "platform/WinModule.h"
#include "platform/WinVideo.h"
#include "platform/WinLog.h"
