// The structure of a picture file checked before the toolkit's decoders
// read it: the faults they would pass over quietly (data cut short, read
// as blank or black rows) or pay for dearly (a PNG chunk's declared length
// allocated before it is read, a JPEG of thousands of scans). Each check
// gives the reason in words, or an empty text.
#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;

namespace platform {

enum class file_kind { png, jpeg, icon, xbm, other };

// The kind of file its first bytes tell (ten are enough).
file_kind kind_of(const QByteArray& head);

// What is wrong with the structure of data, a whole file of kind (not
// other), or an empty text. A PNG or an icon keeps only what the decoder
// is given of it.
QString structure_problem(file_kind kind, QByteArray& data);

// A Windows bitmap whose uncompressed rows, as its header declares them,
// end past the end of the file f; read with peek, so f stays where it is.
QString bmp_cut_short(QIODevice& f);

}  // namespace platform
