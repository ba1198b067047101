/*
 * Builds the shared CA and both server certificates on the first call; without a CA, `ca` is null
 * and the certificates' paths stay empty.
 */
#include "tests/support/tls/rig_certificates.h"

const RigCertificates& rigCertificates() {
    static const RigCertificates certificates = [] {
        RigCertificates made;
        made.ca = support::TestCertificateAuthority::create();
        if (made.ca) {
            made.loopback = made.ca->issueServerCertificate("loopback", {"localhost"}, {"127.0.0.1"});
            made.otherName = made.ca->issueServerCertificate("other", {"other.test"}, {});
        }
        return made;
    }();
    return certificates;
}
