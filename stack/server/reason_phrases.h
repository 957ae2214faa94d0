// HTTP/1.1 reason phrases of the statuses the server mode knows.
#pragma once

// Null for a status that has none.
const char* ReasonPhrase(int status);
