/*
 * Turns each bar event into one call of the show callback, pumping the message queue before and
 * after it; SetCaption only pumps.
 */
#include "inet/prog_bar.h"

namespace kv {

TProgBar::TProgBar(TProgBarShowProc show, PumpProc pump) : show_(show), pump_(pump) {}

TProgBar::~TProgBar() { Finish(); }

void TProgBar::Start(int32_t position, int32_t maximum) { Send(ProgressSetUp, maximum, position, 1, std::string()); }

void TProgBar::StepIt(const std::string& text, int32_t steps) {
    // A single step is sent as 0 and a batch of n steps as n.
    Send(ProgressStep, 0, 0, steps > 1 ? steps : 0, text);
}

void TProgBar::Finish() { Send(ProgressSetUp, 0, 0, 1, std::string()); }

void TProgBar::SetCaption(const std::string&) { Pump(); }

void TProgBar::Send(int32_t kind, int32_t rangeHigh, int32_t position, int32_t step, const std::string& text) {
    Pump();
    if (show_ != nullptr) show_(kind, 0, rangeHigh, position, step, text);
    Pump();
}

void TProgBar::Pump() const {
    if (pump_ != nullptr) pump_();
}

}  // namespace kv
