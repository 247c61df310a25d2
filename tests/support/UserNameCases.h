#pragma once

// The user names that both programs take, and the names they refuse: one table for the rule
// of the storage core, the diary program's identification and the companion command.
namespace wrenfold::test {

struct UserNameCase {
    const char* typed;    // UTF-8
    const char* fileName; // the start of the user's file names; nullptr: refused
};

inline constexpr UserNameCase UserNameCases[] = {
    // Any script; the file name is the name in lower case, as it has always been.
    {"anna", "anna"},
    {"Anna Maria", "anna maria"},
    {"o'neil", "o'neil"},
    {"jean-luc", "jean-luc"},
    {"a.b", "a.b"},
    {"con2x", "con2x"},
    {"nulla", "nulla"},
    {"comet", "comet"},
    {"ZOË", "zoë"},
    {"Дмитрий", "дмитрий"},
    {"ΣΟΦΙΑΣ", "σοφιασ"}, // letter by letter: no final sigma
    {"İzmir", "i\u0307zmir"},
    {"さくら", "さくら"},
    {"김민준", "김민준"},
    {"דוד", "דוד"},
    {"محمد", "محمد"},
    {"🐦 wren", "🐦 wren"},
    // One name, however its letters are composed: the composed form (NFC) names the files.
    {"José", "josé"},
    {"Jose\u0301", "josé"},
    {"e\u0301mile", "émile"},
    {"\u1100\u1161\u11A8", "각"}, // a Hangul syllable typed as its three letters
    {"a<\u0338b", "a≮b"},         // a composed character, not the separator it was typed with
    // Characters that are not seen do not make another name.
    {"anna\u200B", "anna"},       // zero-width space
    {"an\u200Dna", "anna"},       // zero-width joiner
    {"an\u200Cna", "anna"},       // zero-width non-joiner
    {"an\u00ADna", "anna"},       // soft hyphen
    {"\u200Eanna\u200F", "anna"}, // the marks of the writing direction
    {"\u202Banna\u202C", "anna"}, // an embedding
    {"\u2067anna\u2069", "anna"}, // an isolate
    {"an\u2060na\uFEFF", "anna"}, // word joiners
    {"a\u034Fnna", "anna"},       // the combining grapheme joiner
    {"anna\uFE0F", "anna"},       // a variation selector
    {"Jose\u200B\u0301", "josé"}, // between a letter and its accent
    // Nothing, or names that would move or break the files.
    {"", nullptr},
    {"\u200B", nullptr},
    {"\u200E\u00AD", nullptr},
    {"..", nullptr},
    {".", nullptr},
    {"../anna", nullptr},
    {"a/b", nullptr},
    {"a\\b", nullptr},
    {"c:anna", nullptr},
    {"*", nullptr},
    {"an?a", nullptr},
    {"a\"b", nullptr},
    {"a<b", nullptr},
    {"a>b", nullptr},
    {"a|b", nullptr},
    {"Дмитрий/..", nullptr},
    {"..\\さくら", nullptr},
    {"さくら:x", nullptr},
    // Blanks and dots at either end, also behind a character that is not seen.
    {" lead", nullptr},
    {"anna ", nullptr},
    {".hidden", nullptr},
    {"anna.", nullptr},
    {"\u00A0anna", nullptr},
    {"anna\u3000", nullptr},
    {"\u200B lead", nullptr},
    {"\u200B.hidden", nullptr},
    {"anna.\u200D", nullptr},
    // The names the system keeps for devices, with any extension, in any case.
    {"CON", nullptr},
    {"con", nullptr},
    {"nul.txt", nullptr},
    {"com1", nullptr},
    {"LPT9", nullptr},
    {"aux", nullptr},
    {"prn.dry", nullptr},
    {"COM\u00B9", nullptr},
    {"conin$", nullptr},
    {"CON.Σ", nullptr},
    {"C\u200BON", nullptr},
    // Control characters and line breaks.
    {"a\tb", nullptr},
    {"a\nb", nullptr},
    {"a\x7F", nullptr},
    {"a\u0085b", nullptr},
    {"\u009B", nullptr},
    {"a\u2028b", nullptr},
};

} // namespace wrenfold::test
