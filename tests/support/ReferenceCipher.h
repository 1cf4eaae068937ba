// The encrypted note worked out independently of the program's cipher components, from the published
// algorithms: Qt's SHA-1 and Base64, and an RC4 of the tests' own.
#pragma once

#include <QByteArray>

/// RC4 as published: the key schedule, then the key stream XORed over Data.
QByteArray Rc4(const QByteArray& Key, const QByteArray& Data);

/// The note Encrypt makes of Text (the editor's bytes, CR LF between lines) with Passphrase: "enc",
/// then the Base64 text of RC4 keyed with the SHA-1 digest of the passphrase.
QByteArray EncryptedNote(const QByteArray& Passphrase, const QByteArray& Text);
