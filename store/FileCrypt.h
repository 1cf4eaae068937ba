// Whole-file encryption of a store opened with a password: the file becomes one line, "enc", the
// password's check value (its ELF hash in eight hexadecimal digits), and the Base64 text of the RC4
// cipher text of the plain file, keyed with the SHA-1 digest of the password.
#pragma once

#include <string>
#include <string_view>

/// The check value of a text: its ELF hash as eight upper-case hexadecimal digits; empty for "".
std::string ElfHashHex(std::string_view Text);

/// The encrypted file content for the plain Text, without the final line break.
std::string EncryptFileText(std::string_view Text, std::string_view Password);

/// The plain text of an encrypted file content. Throws "Incorrect key to decrypt data" when the
/// password's check value does not match.
std::string DecryptFileText(std::string_view Text, std::string_view Password);
