/*
 * An RC4 stream cipher and the note format built on it, which takes the raw 20-byte SHA-1 digest,
 * not its hex text, as the key.
 */
#include "tests/support/ReferenceCipher.h"

#include <QCryptographicHash>

#include <array>
#include <numeric>
#include <utility>

QByteArray Rc4(const QByteArray& Key, const QByteArray& Data) {
    std::array<quint8, 256> S;
    std::iota(S.begin(), S.end(), 0);
    // Key must not be empty: its size is the divisor that repeats it over the 256 steps.
    for (int I = 0, J = 0; I < 256; ++I) {
        J = (J + S[I] + static_cast<quint8>(Key[I % Key.size()])) & 255;
        std::swap(S[I], S[J]);
    }
    QByteArray Out(Data.size(), Qt::Uninitialized);
    for (qsizetype N = 0, I = 0, J = 0; N < Data.size(); ++N) {
        I = (I + 1) & 255;
        J = (J + S[I]) & 255;
        std::swap(S[I], S[J]);
        Out[N] = static_cast<char>(static_cast<quint8>(Data[N]) ^ S[(S[I] + S[J]) & 255]);
    }
    return Out;
}

QByteArray EncryptedNote(const QByteArray& Passphrase, const QByteArray& Text) {
    return "enc" + Rc4(QCryptographicHash::hash(Passphrase, QCryptographicHash::Sha1), Text).toBase64();
}
