#pragma once
// Player tokens: random secrets the game keeps; the server keeps only their
// SHA-256 and compares hashes in constant time.
#include <string>

namespace rillmark::server {

// 32 random bytes as 64 hexadecimal digits.
std::string newToken();
// SHA-256 of the token as hexadecimal.
std::string hashToken(const std::string& token);
bool sameHash(const std::string& a, const std::string& b);
// Looks like a token we hand out (so anything else is refused before hashing).
bool tokenShaped(const std::string& token);

}  // namespace rillmark::server
