/*
 * Keeps one copy of the installed function table and calls through it on each read; a null
 * function or null string answer turns into "" for the strings and null for the elements.
 */
#include "ZEVEngine/native/network/network_host.h"

namespace network_host {
namespace {

Host gHost;

}  // namespace

void install(const Host& host) { gHost = host; }

void remove() { gHost = Host(); }

const char* accountId() {
    const char* id = gHost.accountId ? gHost.accountId() : nullptr;
    return id ? id : "";
}

plist::Element* controlParams() { return gHost.controlParams ? gHost.controlParams() : nullptr; }

const char* languageName() {
    const char* name = gHost.languageName ? gHost.languageName() : nullptr;
    return name ? name : "";
}

plist::Element* configuration() { return gHost.configuration ? gHost.configuration() : nullptr; }

}  // namespace network_host
