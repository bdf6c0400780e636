#pragma once
// A colour emoji centred on a rounded square of the field colour (the UI font at `pixelSize`), as one
// picture drawn once per emoji and size: laid out as text, a colour emoji decodes its glyph's picture
// again on every layout, which a scrolled list does for each row it reuses.
#include <QImage>
#include <QString>

QImage emojiTileImage(const QString &emoji, int side, int radius, int pixelSize);
