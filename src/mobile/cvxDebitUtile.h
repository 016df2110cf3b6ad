#pragma once

#include <QtGlobal>

// What a file transfer must keep up to hold its place in the mobile server while other clients
// wait for one.
struct cvxDebitUtile
{
    // The rate is measured over at least the last fenetreMs; a younger transfer from its start,
    // once it is premierJugementMs old.
    int fenetreMs = 30'000;
    // Below it, the slowest transfer gives its place up to a client that would be turned away.
    qint64 octetsParSeconde = 4'000;
    // A transfer that has taken no byte for that long is stalled: a new request from an address
    // whose places are all stalled takes over the oldest of them.
    int blocageMs = 5'000;
    // Sooner, what a transfer has taken says too little of its rate.
    int premierJugementMs = 2'000;
};
