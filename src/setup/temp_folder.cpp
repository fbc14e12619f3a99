/*
 * Picks the roomiest of drives C, D and E from their probed free bytes.
 */
#include "setup/temp_folder.h"

#include "util/text/text_utils.h"

namespace kv {

char BestTempDrive(char tempLetter, const double (&freeBytes)[3]) {
    char best = UpperCase(std::string(1, tempLetter))[0];
    double bestFree = 0;
    for (int i = 0; i < 3; ++i) {
        // Strictly greater only: with {5, 5, 0}, C stays chosen; all zeros keep the upper-cased
        // temp letter.
        if (freeBytes[i] > bestFree) {
            bestFree = freeBytes[i];
            best = char('C' + i);
        }
    }
    return best;
}

}  // namespace kv
