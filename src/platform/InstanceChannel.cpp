#include "InstanceChannel.h"

#ifdef Q_OS_WIN
#include "windows/MessageWindowChannel.h"
#else
#include "LocalSocketChannel.h"
#endif

InstanceChannel::InstanceChannel(QObject *parent)
    : QObject(parent)
{
}

InstanceChannel::~InstanceChannel() = default;

std::unique_ptr<InstanceChannel> InstanceChannel::create(const QString &name)
{
#ifdef Q_OS_WIN
    return std::make_unique<MessageWindowChannel>(name);
#else
    return std::make_unique<LocalSocketChannel>(name);
#endif
}
