/* The reader's header includes <wchar.h> for wchar_t; the consumer is built
 * without a Windows SDK or C runtime, and C's wchar_t comes from <stddef.h>. */
#include <stddef.h>
