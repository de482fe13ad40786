#pragma once
namespace testsupport {

// A port on 127.0.0.1 that nothing listens on right now: bound to the system's choice, then
// closed. (Another process may take it in between, which tests on one machine can live with.)
int unusedLoopbackPort();

}  // namespace testsupport
