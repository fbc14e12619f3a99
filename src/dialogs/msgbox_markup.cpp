#include "dialogs/msgbox_markup.h"

#include "util/text/text_utils.h"

namespace kv {

ConvertedMarkup ConvertMessageMarkup(const std::string& source) {
    ConvertedMarkup out;
    // Texts from settings files cannot hold control characters, so they
    // write a line break or a tab as a doubled backslash and a letter.
    // Then a paragraph or a tab mark in any case.
    using Replace = std::string (*)(const std::string&, const std::string&, const std::string&, int, int, bool);
    struct Form {
        const char* written;
        const char* shown;
        Replace replace;
    };
    static const Form kForms[] = {{"\\\\n", "\r\n", ReplaceText},
                                  {"\\\\t", "\t", ReplaceText},
                                  {"<P>", "\r\n", ReplaceTextIgnoreCase},
                                  {"<T>", "\t", ReplaceTextIgnoreCase}};
    std::string text = source;
    for (const Form& f : kForms) text = f.replace(text, f.written, f.shown, 0, 0, false);
    // A heading is written "<<b>...": without this the first "<" of a
    // caption that starts with "<b>" could not be told from the tag.
    if (text.compare(0, 4, "<<b>") == 0) text.erase(0, 1);

    for (int open = PosText("<B>", text); open > 0; open = PosText("<B>", text)) {
        text.erase(size_t(open - 1), 3);
        const int close = PosText("</B>", text);
        if (close >= open) {
            text.erase(size_t(close - 1), 4);
            out.bold.push_back(BoldRange{open, close});
        }
    }
    out.text = ReplaceTextIgnoreCase(text, "</B>", "", 0, 0, false);
    return out;
}

}  // namespace kv
