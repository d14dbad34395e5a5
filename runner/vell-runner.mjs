#!/usr/bin/env node
// The Vell agent runner. The desktop program starts it as "register" and "run"; people type
// "key" to store a model provider's key on this device.
import { main } from './src/commands.mjs';

process.exitCode = await main(process.argv.slice(2));
// Timers and sockets of the run loop do not hold the process once its command is done.
process.exit();
