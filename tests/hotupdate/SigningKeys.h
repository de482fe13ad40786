#pragma once
// Throw-away keys of the tests (made with openssl genpkey -algorithm ed25519); never used elsewhere.
namespace quillmoor::testkeys {
inline constexpr const char* kPrivateKey = R"(-----BEGIN PRIVATE KEY-----
MC4CAQAwBQYDK2VwBCIEIEJY1nBQVK0+jeu07jXjQNEzEmEjxUFdLKMlWdztVxOE
-----END PRIVATE KEY-----
)";
inline constexpr const char* kPublicKey = R"(-----BEGIN PUBLIC KEY-----
MCowBQYDK2VwAyEAErc6aySTGwyt3yCdHnDk937NR5CB00QFyeRJ1TQ3cgY=
-----END PUBLIC KEY-----
)";
inline constexpr const char* kOtherPublicKey = R"(-----BEGIN PUBLIC KEY-----
MCowBQYDK2VwAyEA6ASmBCjaj1ZRf7vJjh3StSnYoHQQWtfY5tiCD4VG9oE=
-----END PUBLIC KEY-----
)";
inline constexpr const char* kRsaPublicKey = R"(-----BEGIN PUBLIC KEY-----
MIGfMA0GCSqGSIb3DQEBAQUAA4GNADCBiQKBgQD9oup6bHsctTaiLmG3iYmyM6mT
dGaBei2RC1DGAx6To3mvE0NJ+cb2/pWEDWF0DN0jXQIT/M0jeWr3v26Db9owEPdt
PatVOn/CsHG+1W0yNSPzsGV6S5EKEBYAYSrEhnogNwHHd6KdYpFJgG0aUQIQ2L8B
APdM9DzkP1AEVUpVKwIDAQAB
-----END PUBLIC KEY-----
)";
}  // namespace quillmoor::testkeys
