#include "passwd/settings_identity.hpp"

#include "login/settings_trust.hpp"

namespace passwd {

settings_identity identity_for(const std::string& path,
                               const std::optional<storage::file_identity>& old, uid_t euid) {
    settings_identity kept;
    if (!old) return kept;
    // Only root may give a file away.
    if (euid == 0) kept.owner = old->owner;
    kept.group = old->group;
    // Settings are data: a set-id or execute bit is never kept.
    const mode_t bits = old->mode & 0666;
    if (login::trusted_bits(bits)) {
        kept.mode = bits;
        return kept;
    }
    kept.mode = login::mended_bits(bits);
    kept.notice = path + " had mode " + login::octal(old->mode) +
                  ", which Tessarin refuses; it now has mode " + login::octal(kept.mode);
    return kept;
}

}  // namespace passwd
