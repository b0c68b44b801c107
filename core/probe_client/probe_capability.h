#pragma once

#include <string>

// Whether the program file carries CAP_NET_RAW as a file capability, permitted and
// effective, so that it holds it when started: what the window asks of the probe program
// before it hands it a job that needs the capability.
bool fileGrantsRawCapability(const std::string &program);
