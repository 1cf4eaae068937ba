// The component frame: class values as first-class values (any hash class keys a cipher), the key size
// rule and failure message of InitWithPassphrase, ownership, and the base classes' behaviour.
#include "crypto/CryptCore.h"

#include "crypto/CryptRc4.h"
#include "crypto/CryptSha1.h"
#include "tests/crypto/CryptTestSupport.h"

#include <stdexcept>
#include <type_traits>

static_assert(std::is_base_of_v<Exception, ECryptHash> && std::is_base_of_v<Exception, ECryptCipher>);

namespace {

// A hash class of the test's own, unknown to the frame: its "digest" is the fed bytes repeated to
// Bits / 8 bytes. It counts its instances and remembers the owner it was started under.
template <int Bits> class TRepeatHash final : public TCryptHash {
  public:
    explicit TRepeatHash(TCryptComponent* Owner) : TCryptHash(Owner) { ++Live; }
    ~TRepeatHash() override { --Live; }

    static int ClassId() { return 900; }
    static std::string ClassAlgorithm() { return "Repeat"; }
    static int ClassHashSize() { return Bits; }
    static bool RunSelfTest() { return true; }
    static constexpr TCryptHashClass Class() noexcept { return TCryptHashClass::Of<TRepeatHash>(); }
    TCryptHashClass ClassType() const override { return Class(); }

    void BeginDigest() override {
        m_fed.clear();
        LastOwner = Owner();
        SetInitialized(true);
    }
    void EndDigest(std::span<std::byte> Digest) override {
        for (std::size_t K = 0; K < Bits / 8; ++K)
            Digest[K] = m_fed.empty() ? std::byte{0} : m_fed[K % m_fed.size()];
        Wipe();
    }
    void Wipe() override {
        m_fed.clear();
        SetInitialized(false);
    }
    void AddData(std::span<const std::byte> Data) override {
        if (FailToAdd) throw std::runtime_error("out of luck");
        m_fed.insert(m_fed.end(), Data.begin(), Data.end());
    }

    static inline int Live = 0;
    static inline bool FailToAdd = false;
    static inline TCryptComponent* LastOwner = nullptr;

  private:
    std::vector<std::byte> m_fed;
};

TEST(CryptClass, AnyHashClassValueKeysACipherThroughAnInstanceItOwnsBriefly) {
    const TCryptHashClass HashClass = TRepeatHash<64>::Class();
    EXPECT_EQ(HashClass.ClassId(), 900);
    EXPECT_EQ(HashClass.ClassAlgorithm(), "Repeat");
    EXPECT_EQ(HashClass.ClassHashSize(), 64);
    EXPECT_TRUE(HashClass.RunSelfTest());

    TCryptRc4 ByPassphrase(nullptr), ByKey(nullptr);
    ByPassphrase.InitWithPassphrase("abcdefgh", HashClass);
    ByKey.InitWithKey(AsBytes("abcdefgh"), 64);
    EXPECT_EQ(ByPassphrase.KeyedPermutation(), ByKey.KeyedPermutation());
    EXPECT_EQ(TRepeatHash<64>::LastOwner, &ByPassphrase);
    EXPECT_EQ(TRepeatHash<64>::Live, 0);
}

TEST(CryptClass, KeySizeIsTheSmallerOfDigestAndLargestKey) {
    std::string Passphrase;
    for (int K = 0; K < 300; ++K)
        Passphrase += static_cast<char>(K * 7);
    TCryptRc4 ByPassphrase(nullptr), ByKey(nullptr);
    ByPassphrase.InitWithPassphrase(Passphrase, TRepeatHash<4096>::Class());
    ByKey.InitWithKey(AsBytes(Passphrase).first(256), 2048);
    EXPECT_EQ(ByPassphrase.KeyedPermutation(), ByKey.KeyedPermutation());
}

TEST(CryptClass, EveryFailureWhileKeyingFromAPassphraseBecomesOneMessage) {
    const std::string Memory = "Unable to allocate sufficient memory for hash digest";
    TCryptRc4 Cipher(nullptr);
    const auto Fail = [&](TCryptHashClass HashClass) {
        Cipher.InitWithKey(AsBytes("old key"), 56);
        ExpectFailure<ECryptCipher>([&] { Cipher.InitWithPassphrase("secret", HashClass); }, Memory);
        EXPECT_FALSE(Cipher.Initialized());
        EXPECT_TRUE(Cipher.Components().empty());
    };
    TRepeatHash<64>::FailToAdd = true;
    Fail(TRepeatHash<64>::Class()); // the hash throws something of its own
    TRepeatHash<64>::FailToAdd = false;
    EXPECT_EQ(TRepeatHash<64>::Live, 0);
    Fail(TRepeatHash<4>::Class()); // a 4-bit key: "Invalid key size" inside
    Fail(TCryptHash::Class());     // no digest size at all
}

TEST(CryptClass, ValuesAreEqualExactlyForTheSameClassAndConstructIt) {
    EXPECT_EQ(TCryptSha1::Class(), TCryptSha1::Class());
    EXPECT_NE(TCryptSha1::Class(), TCryptHash::Class());
    EXPECT_NE(TCryptSha1::Class(), TRepeatHash<160>::Class());
    EXPECT_NE(TCryptRc4::Class(), TCryptCipher::Class());

    TCryptRc4 Owner(nullptr);
    auto Hash = TCryptSha1::Class().Create(&Owner);
    EXPECT_EQ(Hash->ClassType(), TCryptSha1::Class());
    EXPECT_EQ(Hash->Owner(), &Owner);
    EXPECT_EQ(Hash->Algorithm(), "SHA1");
    auto Cipher = TCryptRc4::Class().Create(nullptr);
    EXPECT_EQ(Cipher->ClassType(), TCryptRc4::Class());
    EXPECT_EQ(Cipher->Owner(), nullptr);
    Hash.release(); // left to its owner, which frees it (the leak checker would notice otherwise)
}

TEST(CryptComponent, AnOwnerFreesWhatItStillOwns) {
    {
        TCryptRc4 Owner(nullptr);
        new TRepeatHash<64>(&Owner);
        auto* Early = new TRepeatHash<64>(&Owner);
        auto* Nested = new TRepeatHash<64>(new TRepeatHash<64>(&Owner));
        EXPECT_EQ(TRepeatHash<64>::Live, 4);
        EXPECT_EQ(Owner.Components().size(), 3u);
        delete Early;
        EXPECT_EQ(Owner.Components().size(), 2u);
        EXPECT_EQ(Nested->Owner()->Owner(), &Owner);
    }
    EXPECT_EQ(TRepeatHash<64>::Live, 0);
}

TEST(CryptComponent, BaseClassesAnswerTheirDefaults) {
    TCryptHash Hash(nullptr);
    EXPECT_EQ(Hash.Id(), -1);
    EXPECT_EQ(Hash.Algorithm(), "");
    EXPECT_EQ(Hash.HashSize(), -1);
    EXPECT_FALSE(TCryptHash::RunSelfTest());

    // The base cipher has no largest key (-1 read unsigned): only 0 and sizes not a multiple of 4 fail.
    TCryptCipher Cipher(nullptr);
    EXPECT_EQ(Cipher.Id(), -1);
    EXPECT_EQ(Cipher.Algorithm(), "");
    EXPECT_EQ(Cipher.MaxKeySize(), -1);
    const std::vector<std::byte> Key(600);
    Cipher.InitWithKey(Key, 4);
    EXPECT_TRUE(Cipher.Initialized());
    Cipher.InitWithKey(Key, 4096);
    EXPECT_TRUE(Cipher.Initialized());
    ExpectFailure<ECryptCipher>([&] { Cipher.InitWithKey(Key, 6); }, "Invalid key size");
    EXPECT_FALSE(Cipher.Initialized());
}

} // namespace
