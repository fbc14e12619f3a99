#include "inet/prog_bar.h"
#include "util/ui/message_pump.h"

namespace kv {
namespace {

// Dispatches what is waiting without sleeping: a sleep here would be paid
// twice for every chunk of a download.
void PumpOnce() { ProcessMessages(0); }

// Holds the shared bar without ever destroying it: its destructor would
// send Finish, calling the main window's callback and pumping messages
// while the process ends.
struct SharedKeeper {
    explicit SharedKeeper(TProgBarShowProc show) : bar(show, PumpOnce) {}
    ~SharedKeeper() {}
    union {
        TProgBar bar;
    };
};

}  // namespace

TProgBar& SharedProgBar(TProgBarShowProc show) {
    static SharedKeeper keeper(show);
    return keeper.bar;
}

}  // namespace kv
