/*
 * Keeps the single active-client pointer that the host functions read.
 */
#include "sandbox/plugins/ClientServices.h"

namespace {

ClientServices* activeClient = nullptr;

}  // namespace

ClientServices* ActiveClient() { return activeClient; }

void SetActiveClient(ClientServices* client) { activeClient = client; }
