#include <QCoreApplication>

#include <gtest/gtest.h>

// Core suites get a QCoreApplication so tests can run event loops (network, timers).
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
