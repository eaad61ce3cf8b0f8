#!/usr/bin/env python3
"""Tells Snakemake how a SLURM job stands: prints running, success or failed.

SLURM's controller knows a job while it runs and for MinJobAge seconds after (scontrol);
later only the accounting database does (sacct), when the cluster keeps one. A cancelled,
failed, timed-out or preempted job, or one out of memory, is failed, so that snakemake ends
with an error rather than waiting for it. When the controller cannot be reached the job is
still running: the next check asks again.
"""
import subprocess
import sys

RUNNING = {
    "PENDING", "CONFIGURING", "RUNNING", "COMPLETING", "SUSPENDED", "REQUEUED",
    "REQUEUE_FED", "REQUEUE_HOLD", "RESIZING", "SIGNALING", "STAGE_OUT", "STOPPED",
}

jobid = sys.argv[1]


def state_from_scontrol():
    result = subprocess.run(
        ["scontrol", "--oneliner", "show", "job", jobid],
        stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
    )
    if result.returncode != 0:
        return None, "Invalid job id" in result.stderr
    for field in result.stdout.split():
        if field.startswith("JobState="):
            return field.split("=", 1)[1], True
    return None, True


def state_from_sacct():
    result = subprocess.run(
        ["sacct", "--jobs", jobid, "--allocations", "--noheader", "--parsable2",
         "--format", "State"],
        stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
    )
    lines = result.stdout.split()
    if result.returncode != 0 or not lines:
        return None
    # "CANCELLED by 0" names the user who cancelled.
    return lines[0].split()[0]


state, known = state_from_scontrol()
if state is None and known:
    state = state_from_sacct()
    if state is None:
        print(f"slurm-status.py: SLURM knows no job {jobid}", file=sys.stderr)
        print("failed")
        sys.exit(0)
if state is None or state in RUNNING:
    print("running")
elif state == "COMPLETED":
    print("success")
else:
    print("failed")
