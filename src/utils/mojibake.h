#pragma once
// Server texts sometimes arrive as UTF-8 bytes that were read as Windows-1252 ("Tiáº¿ng" for
// "Tiếng"). The repair reads such a text back as UTF-8 when that clearly helps.
#include <QString>

// The repaired text when the input holds a trigger character, maps whole onto Windows-1252 bytes,
// those bytes are valid UTF-8 and the result holds fewer mojibake marks; else the input unchanged.
QString repairMojibake(const QString &text);
// The number of mojibake marks: one of Ã Â Ä Æ â, or á followed by º or ».
int mojibakeScore(const QString &text);
