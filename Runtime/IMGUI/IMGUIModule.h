#pragma once
// The immediate-mode GUI module: while it runs it is published as the IIMGUI module interface, the
// GUI manager and the per-display states exist, and behaviours whose scripts have OnGUI join the
// manager (MonoBehaviour's GUI hooks). Each OnGUI call is wrapped in the managed
// GUIUtility.BeginGUI and EndGUI (or EndGUIFromException when it raised), looked up by name once
// per start; a missing one is reported once ("Unable to find method ...") and skipped.
void IMGUIModuleInitialize();
void IMGUIModuleCleanup();
