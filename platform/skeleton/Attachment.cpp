/*
 * Deletes any kind of attachment through the base's virtual destructor.
 */
#include "skeleton/Attachment.h"

void spAttachment_dispose(spAttachment* attachment) {
    delete attachment;
}
