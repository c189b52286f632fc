#pragma once

#include <QByteArrayView>
#include <QString>

// CP932 to UTF-16 for long texts: the same result as storetext::decode, from tables that are
// made once from that function, with plain ASCII widened in blocks. Lines with what the tables
// cannot answer alone (a lead byte without its second byte, control bytes among other bytes)
// go to storetext::decode whole.
namespace fastdecode {

QString decode(QByteArrayView bytes);

} // namespace fastdecode
