// Storage of the client table (see clients.h); the connection manager fills
// and frees its records.
#include "server/clients.h"

client clients[MAX_CLIENT];
int32_t client_count = 0;
