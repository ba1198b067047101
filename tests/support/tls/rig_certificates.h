#pragma once

#include <memory>

#include "tests/support/tls/test_certificate_authority.h"

// One test CA per test program, with a certificate for "localhost"/127.0.0.1 and one for another name.
struct RigCertificates {
    std::unique_ptr<support::TestCertificateAuthority> ca;
    support::TlsFiles loopback;
    support::TlsFiles otherName;
};

const RigCertificates& rigCertificates();
