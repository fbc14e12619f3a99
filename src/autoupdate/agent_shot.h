#pragma once
// The check of a tick whose timer count allows one: whether a probe of
// the update server is due, the question before it, and the probe with
// its decision and its update or inform page. Main thread only; every
// operation here pumps messages while it waits.

namespace kv {

// Runs the check of this tick (the tick's guard is held): reads the test
// mode, decides with ShotTimeStatus, asks first when the check was
// requested or the override list asks for it, then shoots.
void RunAgentShot();

// Whether a probe is due now (see agent_shot_rules.h, ShotStatus); uses
// up a requested check.
int ShotTimeStatus();

// Timed probes are allowed; cleared after the one probe of a run whose
// probe interval is 0. Requested checks probe all the same.
bool ProbeArmed();

// Asks the user whether to check now; the user's No (or a box closed
// without an answer) turns the status into "no probe".
void AskCheckNow(int& status);

// One probe: fetches the information file (listener told 40/1, 40/2),
// records ProbeSecondsLast, decides, and for an eligible update records
// ReAskSecondsLast and the Stamp and runs the update cycle or the inform
// page. A requested check that found nothing due tells the user why.
void PerformShot();

// Fetches the information file alone (listener told 40/1, 40/2), without
// deciding and without touching the settings; true when fetched.
bool JustDownloadInfoFile();

}  // namespace kv
