#pragma once
// Every field of the project settings record, in order, with no gaps:
// X(Name, Offset, Width, Type, Count, Meaning).
// Type is one of Byte, Int32, Colour, Set, Text, Int32List, ByteList,
// FontBlocks, Unused; Count is the number of elements of a list type.
// This list is the one definition of the record: the accessors, the
// builder's project file and its documentation are all made from it.
// clang-format off
#define AX_SETTINGS_FIELDS(X) \
  X(UseExplicitSize, 0, 1, Byte, 1, "the window size comes from `WindowWidth`/`WindowHeight`, else the client area takes the movie's size") \
  X(UseLayeredWindow, 1, 1, Byte, 1, "the per-pixel-alpha layered mode may be used where the system supports it and `OpaqueWindow` is 0; 0: colour-key region mode") \
  X(PlayAtStart, 2, 1, Byte, 1, "start playing at the end of start-up") \
  X(LoopMovie, 3, 1, Byte, 1, "set the control's loop property at start-up") \
  X(WindowWidth, 4, 4, Int32, 1, "window width in pixels, or per cent of the monitor width when `SizeInPercent`") \
  X(WindowHeight, 8, 4, Int32, 1, "window height, likewise") \
  X(ClickToMove, 12, 1, Byte, 1, "the left mouse button drags the window; changed at run time by FSCommands") \
  X(StayOnTop, 13, 1, Byte, 1, "make the window topmost during the create step") \
  X(FullScreen, 14, 1, Byte, 1, "the window covers the chosen monitor; full screen is entered after show") \
  X(OpaqueWindow, 15, 1, Byte, 1, "framed opaque window (Flash window mode \"Opaque\"); 0: borderless shaped or translucent window (window mode \"Transparent\")") \
  X(MovementMode, 16, 4, Int32, 1, "0 none, 1 random, 2 on top of other windows, 3 bouncing, 4 follow the mouse cursor, 5 throwing; other values move nothing; changed by the FSCommand \"setmovement\"") \
  X(WindowCaption, 20, 1024, Text, 1, "window caption and skin caption-label text") \
  X(SetupCaption, 1044, 256, Text, 1, "caption of the setup dialog") \
  X(SetupHeaderText, 1300, 1024, Text, 1, "header text of the setup dialog") \
  X(SetupLabelMouseInteraction, 2324, 128, Text, 1, "setup label of the mouse-interaction switch") \
  X(SetupLabelDisplayRight, 2452, 128, Text, 1, "setup label of the right-click switch") \
  X(SetupLabelMidiMute, 2580, 128, Text, 1, "setup label of the music switch") \
  X(SetupLabelSystemTrayIcon, 2708, 128, Text, 1, "setup label of the notification-area switch") \
  X(SetupLabelKeyboardInteraction, 2836, 128, Text, 1, "setup label of the keyboard switch") \
  X(SetupLabelMute, 2964, 128, Text, 1, "setup label of the sound switch") \
  X(SetupLabelDesktopIcon, 3092, 128, Text, 1, "setup label of the desktop-shortcut switch") \
  X(SetupLabelAlwaysOnTop, 3220, 128, Text, 1, "setup label of the always-on-top switch") \
  X(SetupLabelWindowsStartup, 3348, 128, Text, 1, "setup label of the run-at-start switch") \
  X(ExtraMenuLines, 3476, 1024, Text, 1, "lines added as items to the context menus; an empty line is a separator") \
  X(TransparentColorOverride, 4500, 4, Colour, 1, "key colour of the transparent modes; 0x1FFFFFFF: none, the movie's background colour is used") \
  X(QualityNormal, 4504, 4, Int32, 1, "playback quality when the layered mode is not in use: 1 low, 2 medium, 3 high, other values leave the control's default") \
  X(QualityLayered, 4508, 4, Int32, 1, "the same, used in the layered mode") \
  X(OfferPackedInstaller, 4512, 1, Byte, 1, "when the Flash control is missing or too old, offer the installer packed in the session") \
  X(OfferFlashDownload, 4513, 1, Byte, 1, "otherwise offer to open the Flash download page") \
  X(DragOnAnyCursor, 4514, 1, Byte, 1, "a left press starts the window drag whatever cursor the movie shows") \
  X(Unused4515, 4515, 1, Unused, 1, "") \
  X(FollowSpeed, 4516, 4, Int32, 1, "speed of movement mode 4, 0 to 10") \
  X(LandingBounce, 4520, 4, Int32, 1, "bounce of movement mode 2, in tenths of the falling speed; 0 or less: no bounce") \
  X(BounceSpeed, 4524, 4, Int32, 1, "pixels per tick of movement mode 3 on both axes") \
  X(DesktopIconPolicy, 4528, 4, Int32, 1, "0 forces the desktop-shortcut switch off, 1 forces it on, 2 leaves it to the user") \
  X(TrayIconPolicy, 4532, 4, Int32, 1, "the same for the notification-area switch") \
  X(StartHiddenInTray, 4536, 4, Int32, 1, "1 (with the tray switch on): start in the notification area without showing the window") \
  X(SoundPolicy, 4540, 4, Int32, 1, "0 forces sound off, 1 forces it on, 2 leaves it to the user") \
  X(MusicPolicy, 4544, 4, Int32, 1, "the same for the background music") \
  X(MusicLoop, 4548, 4, Int32, 1, "1: the background music starts again when it ends") \
  X(MusicPlayCount, 4552, 4, Int32, 1, "number of plays of the background music; 0: without end") \
  X(MouseInteractionPolicy, 4556, 4, Int32, 1, "0 forces the mouse switch off, 1 on, 2 user's choice") \
  X(StartupOption, 4560, 4, Int32, 1, "0: run-at-start forced off and its check box hidden; other: user's choice") \
  X(KeyboardInteractionPolicy, 4564, 4, Int32, 1, "0 forces the keyboard switch off, 1 on, 2 user's choice") \
  X(KeepFlashMenuItems, 4568, 4, Int32, 1, "0: every item of the player's own context menu is removed; non-zero: only the items in `RemovedFlashItems`") \
  X(LockSystemKeys, 4572, 4, Int32, 1, "block system key combinations and task switching keys") \
  X(BlockAltF4, 4576, 4, Int32, 1, "1: Alt+F4 is swallowed") \
  X(AlwaysAtBottom, 4580, 4, Int32, 1, "1: the window keeps the bottom of the z-order; changed by an FSCommand") \
  X(CapturePrintScreen, 4584, 4, Int32, 1, "PrintScreen and Alt+PrintScreen reach the movie instead of the system") \
  X(DisableTaskSwitch, 4588, 4, Int32, 1, "Alt+Tab and related keys are swallowed") \
  X(MenuItemClose, 4592, 4, Int32, 1, "the close item is shown in the context menus") \
  X(MenuItemMinimize, 4596, 4, Int32, 1, "the minimize item is shown") \
  X(MenuItemMaximize, 4600, 4, Int32, 1, "the maximize or restore item is shown") \
  X(WorkingFolderMode, 4604, 4, Int32, 1, "0 automatic, 1 runtime folder, 2 start folder") \
  X(MenuItemSetup, 4608, 4, Int32, 1, "the setup item is shown") \
  X(BlockScreenSaver, 4612, 4, Int32, 1, "the screen saver is held off while the program runs") \
  X(EscapeCloses, 4616, 4, Int32, 1, "1: the Escape key closes the main window") \
  X(SingleInstance, 4620, 4, Int32, 1, "1: only one running instance per `InstanceName`") \
  X(InstanceName, 4624, 1024, Text, 1, "the project's instance name: instance mutex, marker window caption, first-run registry value") \
  X(HideMouseCursor, 5648, 4, Int32, 1, "1: the mouse cursor is hidden while the program runs") \
  X(NoTaskbarButton, 5652, 4, Int32, 1, "1: the application's taskbar button is hidden") \
  X(StartMaximized, 5656, 1, Byte, 1, "written at run time from the saved maximized state; the show step maximizes") \
  X(Unused5657, 5657, 3, Unused, 1, "") \
  X(KeepAspectRatio, 5660, 4, Int32, 1, "keep the movie's aspect ratio when sizing and laying out") \
  X(Resizable, 5664, 4, Int32, 1, "1: sizing frame; non-zero: skin sizing borders and the Size item of the icon menu") \
  X(AlwaysOnTopPolicy, 5668, 4, Int32, 1, "0 forces always-on-top off, 1 on, 2 user's choice") \
  X(SizeInPercent, 5672, 4, Int32, 1, "`WindowWidth`/`WindowHeight` are per cent of the monitor") \
  X(Borderless, 5676, 4, Int32, 1, "1: keep the borderless pop-up style; otherwise border and caption are added") \
  X(UseSkin, 5680, 4, Int32, 1, "1: the skin stream dresses the window") \
  X(ShowMinButton, 5684, 1, Byte, 1, "skin minimize button shown") \
  X(ShowMaxButton, 5685, 1, Byte, 1, "skin maximize button shown") \
  X(ShowCloseButton, 5686, 1, Byte, 1, "skin close button shown") \
  X(ShowCaptionLabel, 5687, 1, Byte, 1, "skin caption label shown") \
  X(MaxButtonAnchors, 5688, 4, Set, 1, "anchors of the maximize button") \
  X(MinButtonAnchors, 5692, 4, Set, 1, "anchors of the minimize button") \
  X(CloseButtonAnchors, 5696, 4, Set, 1, "anchors of the close button") \
  X(MaxButtonLeft, 5700, 4, Int32, 1, "design position of the maximize button") \
  X(MaxButtonTop, 5704, 4, Int32, 1, "") \
  X(MinButtonLeft, 5708, 4, Int32, 1, "design position of the minimize button") \
  X(MinButtonTop, 5712, 4, Int32, 1, "") \
  X(CloseButtonLeft, 5716, 4, Int32, 1, "design position of the close button") \
  X(CloseButtonTop, 5720, 4, Int32, 1, "") \
  X(IconSize, 5724, 4, Int32, 1, "greater than 0: show the program icon, side = value × 16 pixels") \
  X(IconLeft, 5728, 4, Int32, 1, "position of the program icon") \
  X(IconTop, 5732, 4, Int32, 1, "") \
  X(SizingWidth, 5736, 4, Int32, 1, "sizing border width of the skin frame") \
  X(SkinDesignWidth, 5740, 4, Int32, 1, "form width for which the caption control positions were designed") \
  X(SkinDesignHeight, 5744, 4, Int32, 1, "form height, likewise") \
  X(CaptionLabelLeft, 5748, 4, Int32, 1, "design position of the caption label") \
  X(CaptionLabelTop, 5752, 4, Int32, 1, "") \
  X(CaptionLabelAnchors, 5756, 4, Set, 1, "anchors of the caption label") \
  X(CaptionFontColor, 5760, 4, Colour, 1, "caption font colour") \
  X(CaptionFontHeight, 5764, 4, Int32, 1, "caption font height") \
  X(CaptionFontName, 5768, 1024, Text, 1, "caption font name") \
  X(Unused6792, 6792, 8, Unused, 1, "") \
  X(CaptionFontStyle, 6800, 4, Set, 1, "caption font style") \
  X(CaptionFontCharset, 6804, 1, Byte, 1, "caption character set") \
  X(Unused6805, 6805, 3, Unused, 1, "") \
  X(HideCaption, 6808, 4, Int32, 1, "1: framed window without caption bar") \
  X(WindowLeft, 6812, 4, Int32, 1, "horizontal offset or absolute left, see `HorizontalAlignment`") \
  X(WindowTop, 6816, 4, Int32, 1, "vertical offset or absolute top, see `VerticalAlignment`") \
  X(MonitorMode, 6820, 4, Int32, 1, "0 one monitor, 1 all monitors, 2 one monitor plus clone windows on the others") \
  X(FullScreenPending, 6824, 4, Int32, 1, "run-time flag kept in the block: full screen is still to be entered after show") \
  X(MonitorNumber, 6828, 4, Int32, 1, "monitor to use, counted from 1") \
  X(VerticalAlignment, 6832, 4, Int32, 1, "0 offset from top, 1 top, 2 centre, 3 bottom, other: absolute") \
  X(HorizontalAlignment, 6836, 4, Int32, 1, "0 offset from left, 1 left, 2 centre, 3 right, other: absolute") \
  X(PasswordDigest, 6840, 4, Int32, 1, "digest of the project password") \
  X(PasswordDialogCaption, 6844, 1024, Text, 1, "caption of the password dialog") \
  X(Unused7868, 7868, 2572, Unused, 1, "") \
  X(ShowProgress, 10440, 4, Int32, 1, "1: show the progress window during the main extraction pass") \
  X(ProgressText, 10444, 1024, Text, 1, "message of the progress window") \
  X(PasswordRequired, 11468, 4, Int32, 1, "1: ask for the password before anything is shown") \
  X(PasswordPrompt, 11472, 1024, Text, 1, "label above the password field") \
  X(WrongPasswordText, 12496, 1024, Text, 1, "message after a wrong password") \
  X(SplashSeconds, 13520, 4, Int32, 1, "splash display time in seconds") \
  X(SplashCommand, 13524, 1024, Text, 1, "splash command line: launcher word, image file name, options") \
  X(StartupCommands, 14548, 2048, Text, 1, "first line may be \"beforeshow=\" followed by a command run before the window is shown") \
  X(PlugInList, 16596, 16384, Text, 1, "plug-in entries separated by the characters 11 and 10") \
  X(RemovedFlashItemCount, 32980, 4, Int32, 1, "number of valid entries in `RemovedFlashItems`") \
  X(RemovedFlashItems, 32984, 200, Int32List, 50, "player menu command numbers that the menus leave out; -2 stands for the quality submenu") \
  X(ShortcutCommandCount, 33184, 4, Int32, 1, "number of valid entries in `ShortcutCommands`") \
  X(ShortcutCommands, 33188, 200, Int32List, 50, "player command numbers whose Ctrl shortcuts are enabled") \
  X(FullScreenDisplayMode, 33388, 4, Int32, 1, "display mode for full screen: 0 none, 1 320×200, 2 320×240, 3 512×384, 4 640×480, 5 800×600, 6 1024×768, 7 1280×1024, other 1600×1200") \
  X(MenuTextClose, 33392, 128, Text, 1, "caption of the close item") \
  X(MenuTextSetup, 33520, 128, Text, 1, "caption of the setup item") \
  X(MenuTextMinimize, 33648, 128, Text, 1, "caption of the minimize item") \
  X(MenuTextRestore, 33776, 128, Text, 1, "caption of the maximize item while maximized or full screen, and of Restore in the tray menu") \
  X(MenuTextMaximize, 33904, 128, Text, 1, "caption of the maximize item otherwise") \
  X(TrayMenuOnLeftClick, 34032, 1, Byte, 1, "the tray menu opens on a left-button release; 0: on a right-button release") \
  X(MenuTextAlwaysOnTop, 34033, 128, Text, 1, "caption of the always-on-top item; note the odd offset") \
  X(MenuTextSound, 34161, 128, Text, 1, "caption of the sound item") \
  X(MenuTextMusic, 34289, 128, Text, 1, "caption of the music item") \
  X(Unused34417, 34417, 3, Unused, 1, "") \
  X(MenuItemAlwaysOnTop, 34420, 4, Int32, 1, "the always-on-top item is shown") \
  X(MenuItemSound, 34424, 4, Int32, 1, "the sound item is shown") \
  X(MenuItemMusic, 34428, 4, Int32, 1, "the music item is shown") \
  X(MenuTextStartup, 34432, 128, Text, 1, "caption of the run-at-start item") \
  X(MenuItemStartup, 34560, 4, Int32, 1, "the run-at-start item is shown") \
  X(DefaultMouseInteraction, 34564, 1, Byte, 1, "first-run default of the mouse switch") \
  X(DefaultKeyboardInteraction, 34565, 1, Byte, 1, "first-run default of the keyboard switch") \
  X(DefaultDisplayRight, 34566, 1, Byte, 1, "first-run default of the right-click switch") \
  X(DefaultMute, 34567, 1, Byte, 1, "first-run default of the sound-mute switch") \
  X(DefaultAudioMute, 34568, 1, Byte, 1, "first-run default of the music-mute switch") \
  X(DefaultDesktopIcon, 34569, 1, Byte, 1, "first-run default of the desktop-shortcut switch") \
  X(DefaultTrayIcon, 34570, 1, Byte, 1, "first-run default of the notification-area switch") \
  X(DefaultAlwaysOnTop, 34571, 1, Byte, 1, "first-run default of the always-on-top switch") \
  X(DefaultWindowsStartup, 34572, 1, Byte, 1, "first-run default of the run-at-start switch") \
  X(FirstRunDefaults, 34573, 1, Byte, 1, "write the nine defaults when the first-run marker is missing") \
  X(RememberPosition, 34574, 1, Byte, 1, "restore the saved window position; else `WindowLeft`/`WindowTop`") \
  X(Unused34575, 34575, 1, Unused, 1, "") \
  X(JoystickMode, 34576, 4, Int32, 1, "0 off, 1 absolute cursor, 2 relative cursor, 3 keys from `JoystickKeys`") \
  X(DockTop, 34580, 4, Int32, 1, "1: the window may dock to the top screen edge as a desktop bar") \
  X(DockLeft, 34584, 4, Int32, 1, "1: may dock to the left edge") \
  X(DockBottom, 34588, 4, Int32, 1, "1: may dock to the bottom edge") \
  X(DockRight, 34592, 4, Int32, 1, "1: may dock to the right edge") \
  X(DockThickness, 34596, 4, Int32, 1, "width of a bar docked left or right, height of a bar docked top or bottom") \
  X(KeepInWorkArea, 34600, 1, Byte, 1, "a docked bar reserves screen space even while the always-on-top switch is on") \
  X(DragWhenMaximized, 34601, 1, Byte, 1, "the left-button drag also works while maximized or full screen") \
  X(Unused34602, 34602, 2, Unused, 1, "") \
  X(CreditsSeconds, 34604, 4, Int32, 1, "credits display time in seconds") \
  X(CreditsCommand, 34608, 1024, Text, 1, "credits command line, same form as `SplashCommand`") \
  X(SetupFonts, 35632, 10440, FontBlocks, 10, "fonts of the setup dialog's nine labels and header") \
  X(SetupSeparatorColor, 46072, 4, Colour, 1, "colour of the setup dialog's separator line") \
  X(SetupColor, 46076, 4, Colour, 1, "colour of the setup dialog") \
  X(SetupWidth, 46080, 4, Int32, 1, "setup dialog width") \
  X(SetupHeight, 46084, 4, Int32, 1, "setup dialog height") \
  X(InstallerPrompt, 46088, 2048, Text, 1, "question offering the packed Flash installer; one \"%d\" = required Flash version") \
  X(DownloadPrompt, 48136, 2048, Text, 1, "question offering the Flash download page; one \"%d\" = required Flash version") \
  X(JoystickKeysAxes, 50184, 8, ByteList, 8, "virtual-key codes: joystick 1 Y up, Y down, X left, X right, then the same for joystick 2") \
  X(Unused50192, 50192, 10, Unused, 1, "") \
  X(JoystickKeysButtons, 50202, 8, ByteList, 8, "joystick 1 buttons 1 to 4, then joystick 2 buttons 1 to 4") \
  X(Joystick1Disabled, 50210, 1, Byte, 1, "joystick 1 starts disabled; FSCommands switch it") \
  X(Joystick2Disabled, 50211, 1, Byte, 1, "joystick 2 starts disabled") \
  X(CloseOnDeactivate, 50212, 1, Byte, 1, "the main window closes when the application loses activation after it has been shown") \
  X(MinButtonTransparent, 50213, 1, Byte, 1, "minimize button picture drawn transparent") \
  X(MaxButtonTransparent, 50214, 1, Byte, 1, "maximize button picture drawn transparent") \
  X(CloseButtonTransparent, 50215, 1, Byte, 1, "close button picture drawn transparent") \
  X(MinButtonTransparentColor, 50216, 4, Colour, 1, "transparent colour of the minimize picture") \
  X(MaxButtonTransparentColor, 50220, 4, Colour, 1, "transparent colour of the maximize picture") \
  X(CloseButtonTransparentColor, 50224, 4, Colour, 1, "transparent colour of the close picture") \
  X(SwallowTabKey, 50228, 4, Int32, 1, "the Tab key never reaches the movie") \
  X(UseFirstMonitor, 50232, 4, Int32, 1, "1: use monitor 1 when `MonitorMode` is not 1") \
  X(JoystickKeysRest, 50236, 28, ByteList, 28, "joystick 1 R minus, R plus, Z minus, Z plus, then joystick 2 the same; joystick 1 buttons 5 to 10, then joystick 2 buttons 5 to 10; joystick 1 hat up, right, down, left, then joystick 2 the same")
// clang-format on
