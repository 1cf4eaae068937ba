// The frame shared by the program's hash and cipher components: a small owner-based component base,
// the abstract classes TCryptHash and TCryptCipher with their Initialized state and exceptions, class
// values (a hash or cipher class passed around like an object), keying a cipher from a passphrase
// through any hash class, and string encryption whose output is Base64 text.
//
// Class-level queries (ClassId, ClassAlgorithm, ClassHashSize or ClassMaxKeySize, RunSelfTest) are
// static functions that each concrete class redeclares. TCryptClass bundles them with a constructor
// taking an owner into one copyable value, the counterpart of a class reference: TCryptSha1::Class()
// answers ClassHashSize() without an instance and Create(Owner) builds a TCryptSha1.
#pragma once

#include "base/Exception.h"

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

/// Failure of a hash component ("Hash not initialized").
class ECryptHash final : public Exception {
  public:
    using Exception::Exception;
};

/// Failure of a cipher component ("Invalid key size", "Cipher not initialized", ...).
class ECryptCipher final : public Exception {
  public:
    using Exception::Exception;
};

/// Fills Bytes with Value in a way the optimiser cannot drop, even right before the memory is freed or
/// goes out of scope: for overwriting key material.
void SecureFill(std::span<std::byte> Bytes, std::byte Value) noexcept;

/// The same over every byte of an array of plain values (bytes or words).
template <class T, std::size_t N>
requires std::is_trivially_copyable_v<T>
void SecureFill(std::array<T, N>& Items, std::byte Value) noexcept {
    SecureFill(std::as_writable_bytes(std::span(Items)), Value);
}

/// The component base: an object may have an owner, and an owner deletes every component it still owns
/// when it is itself destroyed. A component with an owner must therefore live on the heap; it may be
/// deleted earlier by anyone, and then leaves its owner's list. Components cannot be copied or moved.
class TCryptComponent {
  public:
    explicit TCryptComponent(TCryptComponent* Owner);
    virtual ~TCryptComponent();
    TCryptComponent(const TCryptComponent&) = delete;
    TCryptComponent& operator=(const TCryptComponent&) = delete;

    TCryptComponent* Owner() const { return m_owner; }
    /// The components this one owns, in the order they were created.
    std::span<TCryptComponent* const> Components() const { return m_components; }

  private:
    TCryptComponent* m_owner;
    std::vector<TCryptComponent*> m_components;
};

class TCryptHash;
class TCryptCipher;

/// A hash or cipher class as a value. It answers the class-level queries of the class it stands for
/// and constructs instances of that class. Two values are equal when they stand for the same class.
/// TBase is TCryptHash (size query ClassHashSize) or TCryptCipher (size query ClassMaxKeySize).
template <class TBase> class TCryptClass final {
  public:
    /// The value standing for class T, which must derive from TBase (or be TBase).
    template <class T> static constexpr TCryptClass Of() noexcept { return TCryptClass(&SlotsOf<T>); }

    int ClassId() const { return m_slots->ClassId(); }
    std::string ClassAlgorithm() const { return m_slots->ClassAlgorithm(); }
    /// Digest size in bits (hash classes only).
    int ClassHashSize() const requires std::same_as<TBase, TCryptHash> { return m_slots->ClassSize(); }
    /// Largest key in bits (cipher classes only).
    int ClassMaxKeySize() const requires std::same_as<TBase, TCryptCipher> { return m_slots->ClassSize(); }
    bool RunSelfTest() const { return m_slots->RunSelfTest(); }
    /// Constructs an instance of the class. With an owner, the owner deletes it unless it is deleted
    /// first (release() the pointer to leave it to the owner); with no owner, the caller owns it.
    std::unique_ptr<TBase> Create(TCryptComponent* Owner) const { return m_slots->Create(Owner); }

    friend bool operator==(const TCryptClass&, const TCryptClass&) = default;

  private:
    // One table per class, filled from the class's own static functions.
    struct TSlots {
        int (*ClassId)();
        std::string (*ClassAlgorithm)();
        int (*ClassSize)();
        bool (*RunSelfTest)();
        std::unique_ptr<TBase> (*Create)(TCryptComponent* Owner);
    };

    template <class T> static int SizeOf() {
        if constexpr (std::same_as<TBase, TCryptHash>)
            return T::ClassHashSize();
        else
            return T::ClassMaxKeySize();
    }

    template <class T>
    requires std::derived_from<T, TBase>
    static constexpr TSlots SlotsOf{
        &T::ClassId, &T::ClassAlgorithm, &SizeOf<T>, &T::RunSelfTest,
        [](TCryptComponent* Owner) -> std::unique_ptr<TBase> { return std::make_unique<T>(Owner); }};

    explicit constexpr TCryptClass(const TSlots* Slots) noexcept : m_slots(Slots) {}

    const TSlots* m_slots;
};

using TCryptHashClass = TCryptClass<TCryptHash>;
using TCryptCipherClass = TCryptClass<TCryptCipher>;

/// A message digest. Feed it with BeginDigest, AddData/AddText and EndDigest. The base class does
/// nothing; concrete classes refuse AddData and EndDigest with "Hash not initialized" until BeginDigest.
/// A concrete class wipes its own state in its destructor while Initialized is set (a base destructor
/// cannot reach the derived Wipe in C++).
class TCryptHash : public TCryptComponent {
  public:
    explicit TCryptHash(TCryptComponent* Owner);
    ~TCryptHash() override;

    // Class-level queries, redeclared by every concrete class.
    static int ClassId() { return -1; }
    static std::string ClassAlgorithm() { return {}; }
    /// Digest size in bits.
    static int ClassHashSize() { return -1; }
    static bool RunSelfTest() { return false; }
    static constexpr TCryptHashClass Class() noexcept { return TCryptHashClass::Of<TCryptHash>(); }

    /// The class value of this object's concrete class.
    virtual TCryptHashClass ClassType() const { return Class(); }

    /// Starts a digest, dropping whatever was fed before; sets Initialized.
    virtual void BeginDigest() {}
    /// Writes the digest (ClassHashSize / 8 bytes) to the start of Digest and wipes the object.
    /// A smaller area is a programming error (std::length_error).
    virtual void EndDigest(std::span<std::byte> Digest) { static_cast<void>(Digest); }
    /// Clears all state and Initialized.
    virtual void Wipe() {}
    virtual void AddData(std::span<const std::byte> Data) { static_cast<void>(Data); }

    /// AddData over the bytes of Text exactly as they are.
    void AddText(std::string_view Text);

    bool Initialized() const { return m_initialized; }

    // Published properties: each reads the class-level query; writing one is accepted and ignored.
    int Id() const { return ClassType().ClassId(); }
    void SetId(int) {}
    std::string Algorithm() const { return ClassType().ClassAlgorithm(); }
    void SetAlgorithm(const std::string&) {}
    int HashSize() const { return ClassType().ClassHashSize(); }
    void SetHashSize(int) {}

  protected:
    void SetInitialized(bool Value) { m_initialized = Value; }

  private:
    bool m_initialized = false;
};

/// A symmetric cipher. Key it with InitWithKey or InitWithPassphrase, then encrypt or decrypt buffers or
/// texts; Wipe clears the key. Text encryption gives Base64 text of the cipher bytes, one line,
/// ((n + 2) / 3) * 4 characters for n bytes; text decryption takes such text. Neither keys, rewinds or
/// wipes: both work on the current state. A concrete class wipes its key material in its destructor
/// while Initialized is set, and in its constructor.
class TCryptCipher : public TCryptComponent {
  public:
    /// Constructs a cipher that is not keyed.
    explicit TCryptCipher(TCryptComponent* Owner);
    ~TCryptCipher() override;

    // Class-level queries, redeclared by every concrete class.
    static int ClassId() { return -1; }
    static std::string ClassAlgorithm() { return {}; }
    /// Largest key in bits.
    static int ClassMaxKeySize() { return -1; }
    static bool RunSelfTest() { return false; }
    static constexpr TCryptCipherClass Class() noexcept { return TCryptCipherClass::Of<TCryptCipher>(); }

    /// The class value of this object's concrete class.
    virtual TCryptCipherClass ClassType() const { return Class(); }

    /// Keys the cipher with the first SizeBits bits of Key (wiping an old key first). Refuses, with
    /// "Invalid key size", a size of 0, one that is not a multiple of 4, one above MaxKeySize (compared
    /// unsigned) and one for which Key is too short; the cipher then stays not keyed. The base class
    /// only checks the size and sets Initialized; it ignores Vector (the initialisation vector).
    virtual void InitWithKey(std::span<const std::byte> Key, std::uint32_t SizeBits,
                             std::span<const std::byte> Vector = {});
    /// Overwrites the key material and clears Initialized.
    virtual void Wipe();
    /// Goes back to the state right after keying.
    virtual void Rewind() {}
    /// Enciphers Input into the start of Output, which may be Input itself; a shorter Output is a
    /// programming error (std::length_error). A concrete cipher refuses with "Cipher not initialized"
    /// when not keyed, and then writes nothing.
    virtual void EncryptBuffer(std::span<const std::byte> Input, std::span<std::byte> Output);
    virtual void DecryptBuffer(std::span<const std::byte> Input, std::span<std::byte> Output);
    /// The Base64 text of the enciphered bytes of Text.
    virtual std::string EncryptText(std::string_view Text);
    /// Deciphers the bytes that the Base64 text Text decodes to (characters after the last full group
    /// of four are ignored).
    virtual std::string DecryptText(std::string_view Text);

    /// Keys the cipher with the digest of the bytes of Passphrase made by an instance of HashClass
    /// (owned by this cipher while it lives), using min(MaxKeySize, HashSize) bits of it. The digest is
    /// overwritten with 0xFF afterwards. Any failure becomes ECryptCipher with "Unable to allocate
    /// sufficient memory for hash digest".
    void InitWithPassphrase(std::string_view Passphrase, TCryptHashClass HashClass);

    bool Initialized() const { return m_initialized; }

    // Published properties: each reads the class-level query; writing one is accepted and ignored.
    int Id() const { return ClassType().ClassId(); }
    void SetId(int) {}
    std::string Algorithm() const { return ClassType().ClassAlgorithm(); }
    void SetAlgorithm(const std::string&) {}
    int MaxKeySize() const { return ClassType().ClassMaxKeySize(); }
    void SetMaxKeySize(int) {}

  protected:
    /// Refuses with "Cipher not initialized" while the cipher is not keyed and with std::length_error
    /// when Output is shorter than Input: the shared checks of EncryptBuffer and DecryptBuffer.
    void CheckBuffers(std::span<const std::byte> Input, std::span<std::byte> Output) const;

  private:
    bool m_initialized = false;
};

namespace CryptDetail {
/// Throws std::length_error when an output area of Available units is smaller than Needed.
void CheckOutputSize(std::size_t Available, std::size_t Needed);
} // namespace CryptDetail
