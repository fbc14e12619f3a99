#pragma once
// What an eligible shot does: the update cycle, or the inform page that
// announces a new version.

namespace kv {

// The update cycle: questions, download, shut-down of the product, the
// setup's run, the version record, the finish notice and the product's
// restart. True when the update setup ran successfully.
bool PerformAutoUpdate();

// Starts the agent program anew (through its plain program, with this
// run's override list) and ends the running copy.
void ReStartAutoUpdateExe();

// Fetches the inform file and shows its page (or opens the publisher's
// address when the page is empty). True when something was shown.
bool PerformAutoInform();

}  // namespace kv
