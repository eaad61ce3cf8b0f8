#!/usr/bin/env python3
"""Submits one Snakemake job script to SLURM and prints its job id.

The job asks for the job's threads as CPUs, its resources mem_mb and runtime (minutes) when it
has them, and a partition, account or further sbatch options from the environment
(DUPLORA_SBATCH_ARGS, split as a shell would). SLURM's output goes to a slurm folder beside
the job's log (duplora/logs/slurm/RULE-CHUNK-JOBID.out), not into the working folder.
"""
import json
import os
import shlex
import subprocess
import sys

jobscript = sys.argv[-1]
# Snakemake writes the job's properties into its job script as one JSON line.
with open(jobscript) as script:
    job = next(
        json.loads(line[len("# properties = "):])
        for line in script
        if line.startswith("# properties = ")
    )
logs = job.get("log") or []
folder = os.path.join(os.path.dirname(logs[0]) if logs else "logs", "slurm")
os.makedirs(folder, exist_ok=True)
name = "-".join([job["rule"]] + [str(value) for value in job.get("wildcards", {}).values()])
resources = job.get("resources", {})

command = [
    "sbatch",
    "--parsable",
    f"--job-name={name}",
    f"--cpus-per-task={job.get('threads', 1)}",
    f"--output={os.path.join(folder, name)}-%j.out",
]
if "mem_mb" in resources:
    command.append(f"--mem={resources['mem_mb']}")
if "runtime" in resources:
    command.append(f"--time={resources['runtime']}")
command += shlex.split(os.environ.get("DUPLORA_SBATCH_ARGS", ""))
command.append(jobscript)

result = subprocess.run(command, stdout=subprocess.PIPE, text=True)
if result.returncode != 0:
    sys.exit(result.returncode)
# sbatch --parsable prints "JOBID" or "JOBID;CLUSTER".
print(result.stdout.strip().split(";")[0])
